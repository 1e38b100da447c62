#include "schemeview/SchemeImages.h"

#include "model/Project.h"
#include "scheme/SchemeScene.h"
#include "schemeview/PaperPicture.h"
#include "schemeview/SchemeRender.h"

#include <stdexcept>

namespace tralcon {

namespace {

std::string ScreenPicture(const TSchemeDocument& scheme) {
    const TSchemeLook look = DefaultSchemeLook();
    QImage image = RenderSchemeBackground(scheme, QSize(kSchemeSide, kSchemeSide), look);
    PaintSchemeScene(image, scheme, nullptr, look.Font);
    return ImageToGif(image);
}

// strong: the rows drawn in their colours (all of them for the scheme).
std::string PaperPicture(const TSchemeDocument& scheme, const TProject& project,
                         const std::vector<bool>& strong) {
    std::vector<TPaperRow> rows(static_cast<std::size_t>(scheme.RowCount()));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        rows[row].Name = project.TrendName(static_cast<int>(row));
        rows[row].Strong = row < strong.size() && strong[row];
    }
    return ImageToGif(
        RenderPaperPicture(scheme, rows, QSize(kSchemeSide, kSchemeSide), SchemeFont()));
}

} // namespace

std::vector<bool> GreenRows(const TProject& project, const TPhase* phase) {
    std::vector<bool> green(static_cast<std::size_t>(project.TrendCount()), false);
    if (phase == nullptr)
        return green;
    for (int row = 0; row < project.TrendCount(); ++row)
        if (const TTrend* t = project.TrendAt(row); t != nullptr && phase->IsGreen(t))
            green[static_cast<std::size_t>(row)] = true;
    return green;
}

std::string WriteSchemeImage(TSchemeDocument& scheme, const TProject& project,
                             TSchemePictureStyle style) {
    ShowPhaseView(scheme, GreenRows(project, project.AllRedPhase()));
    ShowSchemeView(scheme);
    if (style == TSchemePictureStyle::Paper)
        return PaperPicture(scheme, project,
                            std::vector<bool>(static_cast<std::size_t>(scheme.RowCount()), true));
    return ScreenPicture(scheme);
}

std::string WritePhaseImage(TSchemeDocument& scheme, const TProject& project, int index,
                            TSchemePictureStyle style) {
    const TPhase* phase = project.PhaseAt(index);
    if (phase == nullptr)
        throw std::out_of_range("Phase index out of range");
    const std::vector<bool> green = GreenRows(project, phase);
    ShowPhaseView(scheme, green);
    if (style == TSchemePictureStyle::Paper)
        return PaperPicture(scheme, project, green);
    return ScreenPicture(scheme);
}

} // namespace tralcon
