#pragma once
// The scheme window's page of properties: nothing selected, the selected
// direction with the position and size of the selected object and the
// selected point of a trajectory, the phase or the second of the cycle on
// show. Edits act at once.

#include "scheme/vxArrows.h"

#include <QStackedWidget>

#include <functional>

class QGroupBox;
class QLabel;

namespace tralcon {

class TvxSpinEdit;

class TSchemePropertyPage : public QStackedWidget {
    Q_OBJECT
  public:
    enum TPage { tsNone = 0, tsTrend = 1, tsPhase = 2, tsSecond = 3, tsPair = 4 };

    explicit TSchemePropertyPage(QWidget* parent = nullptr);

    void ShowNone();
    void ShowPhase(const QString& number);
    // A second of the cycle on show: its time and step.
    void ShowSecond(const QString& text);
    // Two conflicting streams and the point where they meet.
    void ShowPair(const QString& text);
    // object none: no object group; point none: no point group. The numbers
    // are the nodes' positions from 1.
    void ShowTrend(const QString& trend, TvxSchemeObject* object, int objectNumber,
                   TvxArrowPoint* point, int pointNumber);

    // The direction's approach speed for its intergreen minima: own km/h,
    // or 0 for its kind's default (shown as such).
    void ShowSpeed(int kmh, int kindDefault);

    // After an edit was applied to the object or point.
    std::function<void()> OnEdited;
    // The speed was set (0: back to the kind's default).
    std::function<void(int kmh)> OnSpeedEdited;

    QLabel* stTrend = nullptr;
    QLabel* stPhase = nullptr;
    QLabel* stSecond = nullptr;
    QLabel* stPair = nullptr;
    QGroupBox* gbArrow = nullptr;
    QGroupBox* gbPoint = nullptr;
    TvxSpinEdit* seCurveX = nullptr;
    TvxSpinEdit* seCurveY = nullptr;
    TvxSpinEdit* seWidth = nullptr;
    TvxSpinEdit* seHeight = nullptr;
    TvxSpinEdit* sePointX = nullptr;
    TvxSpinEdit* sePointY = nullptr;
    TvxSpinEdit* sePointR = nullptr;
    TvxSpinEdit* seSpeed = nullptr;

  private:
    TvxSpinEdit* Field(QWidget* parent, const QString& name, const QString& hint);
    void Apply(TvxSpinEdit* field);

    TvxSchemeObject* FObject = nullptr;
    TvxArrowPoint* FPoint = nullptr;
    bool FFilling = false;
};

} // namespace tralcon
