// The menu of ready trajectory shapes: each item shows its shape and says
// which way it goes.

#include "schemewindow/SchemeForm.h"

#include "model/Project.h"
#include "scheme/SchemeScene.h"
#include "widgets/MenuStyle.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace tralcon {

namespace {

// The shape of a preset in a square picture of kPresetSide pixels: the
// points of the preset fitted into it whatever their extent on the scheme
// (a turn spans 40 pixels there, a straight line 130), with the end head.
QIcon PresetIcon(const std::vector<QPointF>& points, bool startHead) {
    const qreal side = TSchemeForm::kPresetSide;
    const qreal k = side / 24.0; // line and head sizes were laid out on 24 pixels
    // A straight line has no width: the box is made of the coordinates,
    // not of united rectangles, which skip empty ones.
    qreal left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (const QPointF& pt : points) {
        left = std::min(left, pt.x());
        right = std::max(right, pt.x());
        top = std::min(top, pt.y());
        bottom = std::max(bottom, pt.y());
    }
    const QRectF box(QPointF(left, top), QPointF(right, bottom));
    const qreal margin = 5 * k;
    const qreal scale = (side - 2 * margin) / std::max(box.width(), box.height());
    const QPointF offset(side / 2 - box.center().x() * scale, side / 2 - box.center().y() * scale);
    QPixmap pm(TSchemeForm::kPresetSide, TSchemeForm::kPresetSide);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    auto at = [&](QPointF s) { return s * scale + offset; };
    QPainterPath path(at(points.front()));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(at(points[i]));
    p.setPen(QPen(QColor(0, 160, 0), 2 * k, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    auto head = [&](QPointF tip, QPointF from) {
        QLineF dir(at(from), at(tip));
        dir.setLength(k);
        const QPointF d = dir.p2() - dir.p1();
        const QPointF n(-d.y(), d.x());
        const QPointF t = at(tip) + d * 3;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 0));
        p.drawPolygon(QPolygonF({t, t - d * 6 + n * 3.5, t - d * 6 - n * 3.5}));
    };
    head(points.back(), points[points.size() - 2]);
    if (startHead)
        head(points.front(), points[1]);
    return QIcon(pm);
}

} // namespace

void TSchemeForm::BuildPresets() {
    struct TItem {
        int Tag;
        std::vector<QPointF> Points;
        const char* Words; // the way it goes on the scheme
    };
    struct TGroup {
        QString Title;
        std::vector<TItem> Items;
        bool BothHeads;
    };
    const std::vector<TGroup> groups = {
        {QStringLiteral("Прямо"),
         {{1, {{10, 140}, {10, 10}}, "Вверх"},
          {2, {{10, 10}, {140, 10}}, "Вправо"},
          {3, {{10, 10}, {10, 140}}, "Вниз"},
          {4, {{140, 10}, {10, 10}}, "Влево"}},
         false},
        {QStringLiteral("Направо"),
         {{5, {{50, 50}, {10, 50}, {10, 10}}, "Влево, затем вверх"},
          {6, {{10, 50}, {10, 10}, {50, 10}}, "Вверх, затем вправо"},
          {7, {{10, 10}, {50, 10}, {50, 50}}, "Вправо, затем вниз"},
          {8, {{50, 10}, {50, 50}, {10, 50}}, "Вниз, затем влево"}},
         false},
        {QStringLiteral("Налево"),
         {{9, {{10, 50}, {50, 50}, {50, 10}}, "Вправо, затем вверх"},
          {10, {{10, 10}, {10, 50}, {50, 50}}, "Вниз, затем вправо"},
          {11, {{50, 10}, {10, 10}, {10, 50}}, "Влево, затем вниз"},
          {12, {{50, 50}, {50, 10}, {10, 10}}, "Вверх, затем влево"}},
         false},
        {QStringLiteral("Пешеходы"),
         {{13, {{20, 100}, {20, 10}}, "Вертикальный переход"},
          {14, {{100, 20}, {10, 20}}, "Горизонтальный переход"}},
         true},
    };
    PopupCurves = new QMenu(this);
    PopupCurves->setObjectName(QStringLiteral("PopupCurves"));
    TMenuStyle::Apply(PopupCurves);
    for (const TGroup& g : groups) {
        QMenu* sub = PopupCurves->addMenu(g.Title);
        sub->setProperty(TMenuStyle::kIconSideProperty, kPresetSide);
        TMenuStyle::Apply(sub);
        for (const TItem& item : g.Items) {
            QAction* a =
                sub->addAction(PresetIcon(item.Points, g.BothHeads), QString::fromUtf8(item.Words));
            a->setObjectName(QStringLiteral("preset%1").arg(item.Tag));
            a->setData(item.Tag);
            const int tag = item.Tag;
            connect(a, &QAction::triggered, this, [this, tag] { AddPreset(tag); });
        }
    }
    QAction* label = PopupCurves->addAction(QStringLiteral("Ярлычок"));
    label->setObjectName(QStringLiteral("N24"));
    connect(label, &QAction::triggered, this, [this] { AddPreset(15); });
}

void TSchemeForm::PopupCurvesMenu() {
    // Under the button that asked for it; from a key or the window's own
    // menu, under the focused control.
    auto* button = findChild<QToolButton*>(QStringLiteral("btnPlusCurve"));
    QWidget* anchor = button != nullptr && button->isVisible() ? button : nullptr;
    if (anchor == nullptr) {
        anchor = QApplication::focusWidget();
        if (anchor == nullptr || anchor->window() != this)
            anchor = vtScheme;
    }
    PopupCurves->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void TSchemeForm::AddPreset(int tag) {
    struct TShape {
        std::vector<std::pair<TPoint, int>> Points;
        bool StartHead;
    };
    static const TShape kShapes[14] = {
        {{{{10, 140}, 0}, {{10, 10}, 0}}, false},
        {{{{10, 10}, 0}, {{140, 10}, 0}}, false},
        {{{{10, 10}, 0}, {{10, 140}, 0}}, false},
        {{{{140, 10}, 0}, {{10, 10}, 0}}, false},
        {{{{50, 50}, 0}, {{10, 50}, 20}, {{10, 10}, 0}}, false},
        {{{{10, 50}, 0}, {{10, 10}, 20}, {{50, 10}, 0}}, false},
        {{{{10, 10}, 0}, {{50, 10}, 20}, {{50, 50}, 0}}, false},
        {{{{50, 10}, 0}, {{50, 50}, 20}, {{10, 50}, 0}}, false},
        {{{{10, 50}, 0}, {{50, 50}, 20}, {{50, 10}, 0}}, false},
        {{{{10, 10}, 0}, {{10, 50}, 20}, {{50, 50}, 0}}, false},
        {{{{50, 10}, 0}, {{10, 10}, 20}, {{10, 50}, 0}}, false},
        {{{{50, 50}, 0}, {{50, 10}, 20}, {{10, 10}, 0}}, false},
        {{{{20, 100}, 0}, {{20, 10}, 0}}, true},
        {{{{100, 20}, 0}, {{10, 20}, 0}}, true},
    };
    const int row = FocusedRow();
    if (row < 0 || FProject == nullptr || tag < 1 || tag > 15)
        return;
    CRScheme->BeginUpdate();
    TvxSchemeObject* added = nullptr;
    if (tag == 15) {
        auto label = std::make_unique<TvxTrendLabel>();
        label->SetText(FProject->TrendName(row));
        added = CRScheme->AddObject(std::move(label));
        Scheme().AttachObject(added, row, 0);
    } else {
        auto arrow = std::make_unique<TvxArrow>();
        const TShape& shape = kShapes[tag - 1];
        for (const auto& [at, radius] : shape.Points)
            arrow->Points().AddPoint(at, radius);
        if (shape.StartHead)
            arrow->Points().SetStartHead(true);
        arrow->Points().SetColor(kTrajectoryGreen);
        arrow->Points().SetEndHead(true);
        added = CRScheme->AddObject(std::move(arrow), row);
    }
    {
        const QSignalBlocker block(vtScheme);
        vtScheme->Rebuild(Scheme(), FProject);
    }
    CRScheme->SelectObject(added);
    CRScheme->EndUpdate();
    CRScheme->setFocus(Qt::OtherFocusReason);
    SetModified();
}

} // namespace tralcon
