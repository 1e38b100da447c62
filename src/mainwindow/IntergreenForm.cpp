#include "mainwindow/IntergreenForm.h"

#include "intergreen/IntergreenText.h"
#include "mainwindow/Help.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace tralcon {

namespace {

// Dark red on pale red: a short pair stands out and stays readable, selected
// or not.
const QColor kShortText(150, 0, 0);
const QColor kShortBack(255, 218, 218);

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The derivation wraps within its column, and its line is as tall as the
// wrapped text.
class TWrapColumnDelegate : public QStyledItemDelegate {
  public:
    TWrapColumnDelegate(QTreeWidget* view, int column)
        : QStyledItemDelegate(view), FView(view), FColumn(column) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (index.column() != FColumn)
            return size;
        const int margin =
            FView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, FView) + 1;
        const int width = std::max(20, FView->header()->sectionSize(FColumn) - 2 * margin);
        const QRect text = QFontMetrics(option.font)
                               .boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                                             index.data(Qt::DisplayRole).toString());
        size.setHeight(std::max(size.height(), text.height() + 4));
        size.setWidth(std::min(size.width(), width));
        return size;
    }

  private:
    QTreeWidget* FView;
    int FColumn;
};

} // namespace

TIntergreenForm::TIntergreenForm(QWidget* parent, TCompute compute, TIntergreenMethod method,
                                 int generalMin)
    : QDialog(parent), FCompute(std::move(compute)), FGeneralMin(generalMin) {
    setObjectName(QStringLiteral("IntergreenForm"));
    setWindowTitle(QStringLiteral("Промежуточные времена"));
    SetHelpContext(this, 10050);
    resize(760, 360);

    cbMethod = new QComboBox(this);
    cbMethod->setObjectName(QStringLiteral("cbMethod"));
    for (TIntergreenMethod m : {TIntergreenMethod::Russian, TIntergreenMethod::Ite})
        cbMethod->addItem(Q(MethodCaption(m)), static_cast<int>(m));
    cbMethod->setCurrentIndex(std::max(0, cbMethod->findData(static_cast<int>(method))));
    // The choice here is for comparing: what the program is held to comes
    // from the catalogue, the same for every engineer.
    cbMethod->setToolTip(
        QStringLiteral("Метод для этой таблицы. Проверка программы и паспорт считают по методу "
                       "из каталога (NVT-3.cfg, раздел [Intergreen]): %1")
            .arg(Q(MethodCaption(method))));
    auto* methodLabel = new QLabel(QStringLiteral("Нужное время &считать"), this);
    methodLabel->setBuddy(cbMethod);

    lblScale = new QLabel(this);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    lblScale->setWordWrap(true);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMessage->hide();

    lvPairs = new QTreeWidget(this);
    lvPairs->setObjectName(QStringLiteral("lvPairs"));
    lvPairs->setColumnCount(kColumns);
    lvPairs->setHeaderLabels({QStringLiteral("Из"), QStringLiteral("В"),
                              QStringLiteral("Задано, с"), QStringLiteral("Нужно, с"),
                              QStringLiteral("Как получено")});
    lvPairs->setRootIsDecorated(false);
    lvPairs->setUniformRowHeights(false);
    lvPairs->setWordWrap(true);
    lvPairs->setTextElideMode(Qt::ElideNone);
    lvPairs->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvPairs->setItemDelegate(new TWrapColumnDelegate(lvPairs, colHow));
    for (int c : {colFrom, colTo, colProgrammed, colRequired})
        lvPairs->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    lvPairs->header()->setStretchLastSection(true);
    connect(lvPairs->header(), &QHeaderView::sectionResized, lvPairs,
            [this] { lvPairs->doItemsLayout(); });

    connect(lvPairs, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { Choose(item); });
    connect(lvPairs, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item, int) { Choose(item); });
    connect(lvPairs, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Choose(item); });
    connect(cbMethod, &QComboBox::currentIndexChanged, this, [this] {
        if (FUpdating == 0)
            Refresh();
    });

    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    // Enter on a line chooses the pair; it must not reach a default button
    // and close the window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* top = new QHBoxLayout;
    top->addWidget(methodLabel);
    top->addWidget(cbMethod, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* l = new QVBoxLayout(this);
    l->addLayout(top);
    l->addWidget(lblScale);
    l->addWidget(lblMessage);
    l->addWidget(lvPairs, 1);
    l->addLayout(bottom);
}

TIntergreenMethod TIntergreenForm::Method() const {
    return static_cast<TIntergreenMethod>(cbMethod->currentData().toInt());
}

const TIntergreenEntry* TIntergreenForm::EntryOf(const QTreeWidgetItem* item) const {
    const int i = item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
    return i >= 0 && i < static_cast<int>(FMatrix.Entries.size())
               ? &FMatrix.Entries[static_cast<std::size_t>(i)]
               : nullptr;
}

void TIntergreenForm::Refresh() {
    try {
        FMatrix = FCompute(Method());
        FFailed = false;
        lblMessage->hide();
    } catch (const std::exception& e) {
        // A project that does not compile has no programmed times to show.
        FMatrix = TIntergreenMatrix{};
        FMatrix.Method = Method();
        FFailed = true;
        lblMessage->setText(QStringLiteral("Промежуточные времена не вычислены: ") +
                            QString::fromUtf8(e.what()));
        lblMessage->show();
    }
    ShowMatrix();
}

void TIntergreenForm::ShowMatrix() {
    ++FUpdating;
    // The pair on show stays chosen across a refresh, quietly.
    int fromRow = -1, toRow = -1;
    if (const TIntergreenEntry* e = EntryOf(lvPairs->currentItem()))
        fromRow = e->Need.FromRow, toRow = e->Need.ToRow;
    lvPairs->clear();
    QTreeWidgetItem* current = nullptr;
    for (std::size_t i = 0; i < FMatrix.Entries.size(); ++i) {
        const TIntergreenEntry& e = FMatrix.Entries[i];
        auto* item = new QTreeWidgetItem(lvPairs);
        item->setText(colFrom, Q(e.From));
        item->setText(colTo, Q(e.To));
        item->setText(colProgrammed, Q(ProgrammedText(e)));
        item->setText(colRequired,
                      e.Need.HasGeometry ? QString::number(e.Need.Required) : QStringLiteral("—"));
        item->setText(colHow, Q(IntergreenHow(e, FGeneralMin)));
        item->setTextAlignment(colRequired, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        if (e.Short())
            for (int c = 0; c < kColumns; ++c) {
                item->setForeground(c, kShortText);
                item->setBackground(c, kShortBack);
            }
        if (e.Need.FromRow == fromRow && e.Need.ToRow == toRow)
            current = item;
    }
    if (current != nullptr)
        lvPairs->setCurrentItem(current);
    if (lblMessage->isHidden() && FMatrix.Entries.empty()) {
        lblMessage->setText(QStringLiteral("Конфликтующих направлений нет"));
        lblMessage->show();
    }
    lblScale->setText(Q(ScaleText(FMatrix, FGeneralMin)));
    lblScale->setVisible(!FFailed);
    --FUpdating;
}

void TIntergreenForm::Choose(QTreeWidgetItem* item) {
    if (FUpdating > 0)
        return;
    if (const TIntergreenEntry* e = EntryOf(item))
        emit PairChosen(*e);
}

void TIntergreenForm::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    emit Hidden();
}

} // namespace tralcon
