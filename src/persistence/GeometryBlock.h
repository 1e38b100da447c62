#pragma once
// The geometry extension of the project file: the scheme's scale and the rows'
// own approach speeds. It sits in the header's tail, after the 101 bytes every
// reader knows: the header records its own size, so other readers take their
// 101 bytes and find every section by its position as before. A project with
// neither scale nor speeds has no tail and keeps its old bytes.
//
// The tail is a run of tagged blocks:
//   4 bytes tag, uint8 version, uint32 payload length, payload.
// Unknown tags are skipped by their length. The geometry block, tag "GEOM",
// version 1:
//   int16 Ax, Ay, Bx, By   the scale line in scheme pixels
//   double Metres          its length, 0 when the scheme has no scale
//   uint16 N, then N times: uint16 row, uint8 km/h (rows increasing, 1..150)
// A later version may append fields; a version-1 reader reads its own and
// skips the rest.

#include "scheme/SchemeDocument.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tralcon {

// Damage in the tail: the offset within it and what is wrong, in Russian.
struct EGeometryBlockError {
    std::size_t Offset;
    std::string What;
};

// True when the document has a scale or a row speed to store.
bool GeometryBlockNeeded(const TSchemeDocument& document);

// The tail's bytes: the geometry block, or nothing when it is not needed.
std::string WriteGeometryTail(const TSchemeDocument& document);

// Reads a tail into the document's scale and row speeds. The document's rows
// must exist. Throws EGeometryBlockError and then leaves scale and speeds as
// they were.
void ReadGeometryTail(TSchemeDocument& document, std::string_view tail);

} // namespace tralcon
