// The header tail reader (scale and approach speeds) on arbitrary bytes: it
// either fills the scheme's scale and speeds or refuses the bytes and leaves
// them as they were. What it accepted writes out as a tail that reads back
// to the same scale and speeds, and that tail writes out unchanged.
#include "persistence/GeometryBlock.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace tralcon;

namespace {

bool SameGeometry(const TSchemeDocument& a, const TSchemeDocument& b) {
    if (!(a.Scale() == b.Scale()) || a.RowCount() != b.RowCount())
        return false;
    for (int row = 0; row < a.RowCount(); ++row)
        if (a.RowSpeed(row) != b.RowSpeed(row))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte gives the number of rows, so row checks are reached.
    if (size == 0)
        return 0;
    const int rows = data[0];
    std::string_view tail(reinterpret_cast<const char*>(data + 1), size - 1);
    TSchemeDocument doc;
    doc.RowsInserted(0, rows);
    doc.SetRowSpeed(0, 77); // must survive a refusal
    try {
        ReadGeometryTail(doc, tail);
    } catch (const EGeometryBlockError& e) {
        if (e.What.empty() || e.Offset > tail.size() || (rows > 0 && doc.RowSpeed(0) != 77) ||
            doc.HasScale())
            std::abort();
        return 0;
    }
    const std::string first = WriteGeometryTail(doc);
    TSchemeDocument again;
    again.RowsInserted(0, rows);
    ReadGeometryTail(again, first); // must not throw: it is our own tail
    if (!SameGeometry(doc, again) || WriteGeometryTail(again) != first)
        std::abort();
    return 0;
}
