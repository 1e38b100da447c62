#pragma once
// The "Промежуточные времена" window: for every conflicting ordered pair of
// signal rows the intergreen the program gives, the minimum the scheme's
// geometry asks for and how it was found; short pairs in red. Choosing a
// pair shows its conflict point and its transition.

#include "intergreen/IntergreenMatrix.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace tralcon {

class TIntergreenForm : public QDialog {
    Q_OBJECT
  public:
    // The matrix of the project as it is now, by a method; it may throw.
    using TCompute = std::function<TIntergreenMatrix(TIntergreenMethod)>;

    // method: the one chosen first; generalMin: the check's threshold for
    // pairs without a minimum from the geometry.
    TIntergreenForm(QWidget* parent, TCompute compute, TIntergreenMethod method, int generalMin);

    // Computes the matrix anew by the chosen method and shows it; a failure
    // is shown as a message in the window. The chosen pair stays chosen.
    void Refresh();
    void SetGeneralMin(int seconds) { FGeneralMin = seconds; }

    TIntergreenMethod Method() const;
    const TIntergreenMatrix& Matrix() const { return FMatrix; }
    // The matrix's entry a line shows, nullptr for none.
    const TIntergreenEntry* EntryOf(const QTreeWidgetItem* item) const;

    QComboBox* cbMethod = nullptr;
    QLabel* lblScale = nullptr;
    QLabel* lblMessage = nullptr; // why there is no matrix, or that it is empty
    QTreeWidget* lvPairs = nullptr;

    enum TColumn { colFrom, colTo, colProgrammed, colRequired, colHow, kColumns };

  signals:
    // A pair was chosen (a click, Enter, the keyboard moving the line).
    void PairChosen(const TIntergreenEntry& entry);
    void Hidden();

  protected:
    void hideEvent(QHideEvent* e) override;

  private:
    void ShowMatrix();
    void Choose(QTreeWidgetItem* item);

    TCompute FCompute;
    int FGeneralMin = 0;
    TIntergreenMatrix FMatrix;
    bool FFailed = false; // the last computation threw
    int FUpdating = 0;
};

} // namespace tralcon
