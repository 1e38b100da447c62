#include "mainwindow/DiagramView.h"

#include "mainwindow/DiagramCanvas.h"
#include "mainwindow/MainPage.h"
#include "mainwindow/MainServices.h"
#include "model/NVTTypes.h"
#include "model/Project.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tralcon {

namespace {

constexpr double kMinScale = 2, kMaxScale = 40;

const TFileDialogSpec& DiagramDialog() {
    static const TFileDialogSpec spec{QStringLiteral("Сохранение временной диаграммы"),
                                      QStringLiteral("Рисунки (*.png *.svg)"),
                                      QStringLiteral("png"), true};
    return spec;
}

} // namespace

TDiagramView::TDiagramView(QWidget* parent, std::function<const TProject*()> project,
                           TMainDialogs& dialogs, TPageContext* context)
    : QDialog(parent), FProject(std::move(project)), FDialogs(dialogs), FContext(context) {
    setObjectName(QStringLiteral("DiagramView"));
    resize(900, 360);
    Canvas = new TDiagramCanvas(this, FProject, context);
    FScroll = new QScrollArea(this);
    FScroll->setWidget(Canvas);
    FScroll->setBackgroundRole(QPalette::Base);
    FScroll->viewport()->installEventFilter(this);
    auto* zoomIn = new QPushButton(QStringLiteral("Крупнее"), this);
    auto* zoomOut = new QPushButton(QStringLiteral("Мельче"), this);
    auto* save = new QPushButton(QStringLiteral("Сохранить…"), this);
    zoomIn->setObjectName(QStringLiteral("btnZoomIn"));
    zoomOut->setObjectName(QStringLiteral("btnZoomOut"));
    save->setObjectName(QStringLiteral("btnSaveDiagram"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomIn, &QPushButton::clicked, this, [this] { SetPixelsPerSecond(FScale * 1.25); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { SetPixelsPerSecond(FScale / 1.25); });
    connect(save, &QPushButton::clicked, this, [this] {
        if (const auto name = FDialogs.SaveFileName(this, DiagramDialog(), FLastFile))
            SaveAs(*name);
    });
    btnPlay = new QPushButton(this);
    btnPlay->setObjectName(QStringLiteral("btnPlay"));
    btnStop = new QPushButton(QStringLiteral("Стоп"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    FPlayer = new QTimer(this);
    connect(FPlayer, &QTimer::timeout, this, &TDiagramView::Tick);
    connect(btnPlay, &QPushButton::clicked, this, [this] { Playing() ? Pause() : Play(); });
    connect(btnStop, &QPushButton::clicked, this, &TDiagramView::Stop);
    auto* speeds = new QButtonGroup(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPlay);
    buttons->addWidget(btnStop);
    for (int i = 0; i < 3; ++i) {
        const int speed = kSpeeds[i];
        btnSpeed[i] = new QPushButton(QStringLiteral("%1×").arg(speed), this);
        btnSpeed[i]->setObjectName(QStringLiteral("btnSpeed%1").arg(speed));
        btnSpeed[i]->setCheckable(true);
        btnSpeed[i]->setToolTip(QStringLiteral("Скорость воспроизведения цикла"));
        speeds->addButton(btnSpeed[i]);
        buttons->addWidget(btnSpeed[i]);
        connect(btnSpeed[i], &QPushButton::clicked, this, [this, speed] { SetSpeed(speed); });
    }
    buttons->addSpacing(12);
    buttons->addWidget(zoomIn);
    buttons->addWidget(zoomOut);
    buttons->addStretch(1);
    buttons->addWidget(save);
    auto* l = new QVBoxLayout(this);
    l->addWidget(FScroll, 1);
    l->addLayout(buttons);
    UpdatePlayer();
}

void TDiagramView::ShowCycle(const TCycle* cycle) {
    // A cycle playing on (undo puts in a project of its own) keeps its second.
    const auto cursor = Playing() ? Canvas->Cursor() : std::nullopt;
    FCycle = cycle;
    Canvas->EndRuns();
    ProjectChanged();
    if (cursor && CycleIndex() >= 0)
        Canvas->PlaceCursor(cursor);
    else
        CursorMoved();
}

int TDiagramView::CycleIndex() const {
    const TProject* p = FProject();
    return p != nullptr && FCycle != nullptr ? p->CycleList().IndexOf(FCycle) : -1;
}

void TDiagramView::ProjectChanged() {
    if (CycleIndex() < 0) {
        FCycle = nullptr;
        hide();
        return;
    }
    setWindowTitle(
        QStringLiteral("Временная диаграмма: %1").arg(QString::fromStdString(FCycle->Name())));
    Relayout();
}

void TDiagramView::Relayout() {
    const TProject* p = FProject();
    if (p == nullptr || CycleIndex() < 0)
        return;
    FFindings.clear();
    if (FContext != nullptr)
        for (TFinding& f : CheckProject(*p, FContext->Config().Check, CheckMinima(*p, *FContext)))
            if (f.Level != TFindingLevel::Info)
                FFindings.push_back(std::move(f));
    Canvas->setFixedSize(TTimingDiagram(*p, CycleIndex(), Layout()).Size());
    Canvas->update();
}

TDiagramLayout TDiagramView::Layout() const {
    TDiagramLayout layout;
    layout.PixelsPerSecond = FScale;
    layout.Cumulative = true;
    return layout;
}

void TDiagramView::CursorMoved() {
    Canvas->setToolTip(Canvas->CursorLines().join(QLatin1Char('\n')));
    emit CursorChanged();
}

bool TDiagramView::Playing() const {
    return FPlayer->isActive();
}

void TDiagramView::Play() {
    const TProject* p = FProject();
    if (p == nullptr || CycleIndex() < 0 || BuildTimeline(*p, CycleIndex()).WorkingLength() <= 0)
        return;
    // The cycle is played from its working sequence: the call phases run
    // only when called.
    const auto& at = Canvas->Cursor();
    if (!at || at->Call)
        Canvas->PlaceCursor(TDiagramCanvas::TCursor{false, 0});
    Canvas->Held = true;
    FPlayer->start(1000 / FSpeed);
    UpdatePlayer();
    emit PlayStarted();
}

void TDiagramView::Pause() {
    // The cursor stays held, so that the second can be talked about while
    // the mouse goes elsewhere.
    FPlayer->stop();
    UpdatePlayer();
}

void TDiagramView::Stop() {
    const bool had = Canvas->Held || Canvas->Cursor().has_value();
    Pause();
    Canvas->Held = false;
    if (had && CycleIndex() >= 0)
        Canvas->PlaceCursor(TDiagramCanvas::TCursor{false, 0});
}

void TDiagramView::SetSpeed(int speed) {
    FSpeed = kSpeeds[0];
    for (int s : kSpeeds)
        if (std::abs(s - speed) < std::abs(FSpeed - speed))
            FSpeed = s;
    if (Playing())
        FPlayer->setInterval(1000 / FSpeed);
    UpdatePlayer();
}

void TDiagramView::Tick() {
    const TProject* p = FProject();
    const int length =
        p != nullptr && CycleIndex() >= 0 ? BuildTimeline(*p, CycleIndex()).WorkingLength() : 0;
    if (length <= 0) {
        Pause();
        return;
    }
    const auto& at = Canvas->Cursor();
    // An edit may have made the cycle shorter than where the cursor stood.
    const int next = at && !at->Call && at->Second + 1 < length ? at->Second + 1 : 0;
    Canvas->PlaceCursor(TDiagramCanvas::TCursor{false, next});
}

void TDiagramView::UpdatePlayer() {
    btnPlay->setText(Playing() ? QStringLiteral("Пауза") : QStringLiteral("Пуск"));
    btnPlay->setToolTip(Playing() ? QStringLiteral("Остановить курсор на этой секунде")
                                  : QStringLiteral("Провести курсор по циклу"));
    for (int i = 0; i < 3; ++i)
        btnSpeed[i]->setChecked(kSpeeds[i] == FSpeed);
}

void TDiagramView::hideEvent(QHideEvent* event) {
    Pause();
    Canvas->Held = false;
    Canvas->PlaceCursor(std::nullopt);
    QDialog::hideEvent(event);
    emit Hidden();
}

void TDiagramView::SetPixelsPerSecond(double scale) {
    FScale = std::clamp(scale, kMinScale, kMaxScale);
    Relayout();
}

bool TDiagramView::SaveAs(const QString& path) {
    const TProject* p = FProject();
    if (p == nullptr || CycleIndex() < 0)
        return false;
    std::string error;
    if (!SaveTimingDiagram(*p, CycleIndex(), path.toStdString(), &error, FScale)) {
        FDialogs.ShowMessage(this, QStringLiteral("Ошибка записи"), QString::fromStdString(error),
                             QMessageBox::Critical);
        return false;
    }
    FLastFile = path;
    return true;
}

// Ctrl and the wheel zoom about the time under the mouse.
bool TDiagramView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FScroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            SetPixelsPerSecond(FScale * (wheel->angleDelta().y() > 0 ? 1.25 : 0.8));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace tralcon
