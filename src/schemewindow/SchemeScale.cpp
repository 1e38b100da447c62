// The scheme window's part in the intergreen minima: the scale drawn over a
// known distance, each direction's own approach speed, and the mark of the
// point where two conflicting streams meet.

#include "schemewindow/SchemeForm.h"

#include "model/Project.h"
#include "schemewindow/SchemeButtons.h"
#include "schemewindow/SchemePropertyPage.h"
#include "widgets/vxEdit.h"

#include <QAction>
#include <QLabel>

#include <cmath>

namespace tralcon {

void TSchemeForm::BuildScaleActions() {
    actScale = new QAction(QStringLiteral("Масштаб схемы"), this);
    actScale->setObjectName(QStringLiteral("actScale"));
    actScale->setIcon(SchemeButtonIcon(TSchemeButton::Scale));
    actScale->setToolTip(
        QStringLiteral("Масштаб схемы: провести линию по отрезку известной длины и указать её "
                       "длину в метрах. По масштабу считаются наименьшие промежуточные времена"));
    addAction(actScale);
    actClearScale = new QAction(QStringLiteral("Убрать масштаб"), this);
    actClearScale->setObjectName(QStringLiteral("actClearScale"));
    addAction(actClearScale);
    connect(actScale, &QAction::triggered, this, [this] { BeginScaleLine(); });
    connect(actClearScale, &QAction::triggered, this, [this] { ClearScale(); });
}

void TSchemeForm::BeginScaleLine() {
    if (FEditorHidden)
        ToggleEditor();
    FHint->show();
    FitToContents();
    CRScheme->BeginScaleLine();
}

void TSchemeForm::SetScaleLine(TPoint a, TPoint b) {
    FHint->hide();
    FitToContents();
    const double pixels = std::hypot(double(b.X - a.X), double(b.Y - a.Y));
    const std::optional<double> metres =
        AskScaleMetres ? AskScaleMetres(this, pixels, Scheme().Scale().Metres) : std::nullopt;
    if (!metres)
        return;
    const TSchemeScale scale{a, b, *metres};
    if (!scale.Valid()) {
        ShowError(this, QStringLiteral("Длина линии масштаба должна быть больше нуля"));
        return;
    }
    Scheme().SetScale(scale);
    CRScheme->Invalidate();
    UpdateActions();
    SetModified("масштаб схемы");
}

void TSchemeForm::ClearScale() {
    Scheme().ClearScale();
    CRScheme->Invalidate();
    UpdateActions();
    SetModified("удаление масштаба схемы");
}

void TSchemeForm::SetRowSpeed(int row, int kmh) {
    if (!Scheme().SetRowSpeed(row, kmh))
        return;
    SetModified("скорость подхода");
}

void TSchemeForm::UpdateSpeedField(int row) {
    int kindDefault = 0;
    if (FProject != nullptr)
        if (const TTrend* t = FProject->TrendAt(row);
            t != nullptr && t->Kind() >= 0 && t->Kind() < kDefaultTimeKinds)
            kindDefault = static_cast<int>(std::lround(
                FProject->Config().Intergreen.SpeedKmh[static_cast<std::size_t>(t->Kind())]));
    Properties->ShowSpeed(Scheme().RowSpeed(row), kindDefault);
}

void TSchemeForm::ShowConflictPoint(int closingRow, int openingRow, double x, double y) {
    if (closingRow < 0 || openingRow < 0 || closingRow >= Scheme().RowCount() ||
        openingRow >= Scheme().RowCount()) {
        CRScheme->SetConflictMark(std::nullopt);
        return;
    }
    // The closing stream in yellow, the opening one in green, the rest dark.
    std::vector<TAspectColor> aspects(static_cast<std::size_t>(Scheme().RowCount()),
                                      TAspectColor::Dark);
    aspects[static_cast<std::size_t>(closingRow)] = TAspectColor::Yellow;
    aspects[static_cast<std::size_t>(openingRow)] = TAspectColor::Green;
    if (!isVisible())
        ShowScheme();
    ShowSignalsOnScheme(aspects);
    CRScheme->SetConflictMark(QPointF(x, y));
    if (FProject != nullptr)
        Properties->ShowPair(QStringLiteral("%1 закрывается (жёлтым), %2 открывается (зелёным); "
                                            "точка отмечена красным кругом")
                                 .arg(QString::fromStdString(FProject->TrendName(closingRow)),
                                      QString::fromStdString(FProject->TrendName(openingRow))));
}

} // namespace tralcon
