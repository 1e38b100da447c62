#pragma once
// The "Сравнение с файлом" window: what changed from a chosen project file
// to the project on show, one line per change; choosing one shows its page
// and cell, as the check window does for its findings.

#include "projectdiff/ProjectDiff.h"

#include <QDialog>

#include <vector>

class QLabel;
class QTreeWidget;

namespace tralcon {

class TCompareForm : public QDialog {
    Q_OBJECT
  public:
    explicit TCompareForm(QWidget* parent);

    void ShowDifferences(const std::vector<TDifference>& differences, const QString& fileName);
    const std::vector<TDifference>& Differences() const { return FDifferences; }

    QTreeWidget* lvDifferences = nullptr;
    QLabel* lblSummary = nullptr;

  signals:
    void DifferenceChosen(int index);

  private:
    std::vector<TDifference> FDifferences;
};

// "Контроллеры", "Направления", ...: the page a place belongs to.
QString DiffPlaceCaption(TDiffPlace place);

} // namespace tralcon
