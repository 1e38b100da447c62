#include "mainwindow/CompareForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tralcon {

QString DiffPlaceCaption(TDiffPlace place) {
    switch (place) {
    case TDiffPlace::Settings:
    case TDiffPlace::Controllers:
        return QStringLiteral("Контроллеры");
    case TDiffPlace::Directions:
        return QStringLiteral("Направления");
    case TDiffPlace::Conflicts:
        return QStringLiteral("Конфликты");
    case TDiffPlace::Phases:
    case TDiffPlace::Transitions:
        return QStringLiteral("Фазы");
    case TDiffPlace::Cycles:
        return QStringLiteral("Рабочие циклы");
    case TDiffPlace::DayPlans:
        return QStringLiteral("Суточные планы");
    case TDiffPlace::WeekPlans:
        return QStringLiteral("Недельные планы");
    case TDiffPlace::YearPlan:
        return QStringLiteral("Годовой план");
    case TDiffPlace::Scheme:
        return QStringLiteral("Схема");
    }
    return {};
}

TCompareForm::TCompareForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CompareForm"));
    setWindowTitle(QStringLiteral("Сравнение с файлом"));
    resize(720, 360);
    lblSummary = new QLabel(this);
    lvDifferences = new QTreeWidget(this);
    lvDifferences->setObjectName(QStringLiteral("lvDifferences"));
    lvDifferences->setColumnCount(2);
    lvDifferences->setHeaderLabels({QStringLiteral("Где"), QStringLiteral("Что изменилось")});
    lvDifferences->setRootIsDecorated(false);
    lvDifferences->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto choose = [this](QTreeWidgetItem* item) {
        const int i = item != nullptr ? item->data(0, Qt::UserRole).toInt() : -1;
        if (i >= 0 && i < static_cast<int>(FDifferences.size()))
            emit DifferenceChosen(i);
    };
    connect(lvDifferences, &QTreeWidget::itemActivated, this,
            [choose](QTreeWidgetItem* item, int) { choose(item); });
    connect(lvDifferences, &QTreeWidget::itemClicked, this,
            [choose](QTreeWidgetItem* item, int) { choose(item); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblSummary, 1);
    buttons->addWidget(close);
    auto* l = new QVBoxLayout(this);
    l->addWidget(lvDifferences, 1);
    l->addLayout(buttons);
}

void TCompareForm::ShowDifferences(const std::vector<TDifference>& differences,
                                   const QString& fileName) {
    FDifferences = differences;
    lvDifferences->clear();
    for (std::size_t i = 0; i < FDifferences.size(); ++i) {
        auto* item = new QTreeWidgetItem(lvDifferences);
        item->setText(0, DiffPlaceCaption(FDifferences[i].Place));
        item->setText(1, QString::fromStdString(FDifferences[i].Text));
        item->setData(0, Qt::UserRole, static_cast<int>(i));
    }
    lblSummary->setText(FDifferences.empty()
                            ? QStringLiteral("Проект не отличается от файла %1").arg(fileName)
                            : QStringLiteral("Изменений против файла %1: %2")
                                  .arg(fileName)
                                  .arg(FDifferences.size()));
}

} // namespace tralcon
