// The scheme window's commands on what is selected, the background picture
// and the window's size.

#include "schemewindow/SchemeForm.h"

#include "scheme/SchemeScene.h"
#include "schemeview/BackgroundPicture.h"
#include "schemewindow/SchemeButtons.h"
#include "schemewindow/SchemeTree.h"
#include "schemewindow/vxCRScheme.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QTreeWidgetItem>

namespace tralcon {

void TSchemeForm::DeleteFocusedObject() {
    TvxSchemeObject* o = CRScheme->SelectedObject();
    QTreeWidgetItem* item = vtScheme->currentItem();
    while (item != nullptr && TSchemeTree::NodeOf(item).Level > TSchemeNode::lvObject)
        item = item->parent();
    if (o == nullptr || item == nullptr || TSchemeTree::NodeOf(item).Level != TSchemeNode::lvObject)
        return;
    QTreeWidgetItem* rowItem = item->parent();
    const int i = rowItem->indexOfChild(item);
    TSchemeNode next = TSchemeTree::NodeOf(rowItem);
    if (i + 1 < rowItem->childCount())
        next = TSchemeTree::NodeOf(rowItem->child(i + 1));
    else if (i > 0)
        next = TSchemeTree::NodeOf(rowItem->child(i - 1));
    FocusNode(next);
    if (CRScheme->SelectedObject() == o)
        CRScheme->SelectObject(nullptr);
    CRScheme->DeleteObject(o);
    FocusNode(next);
}

void TSchemeForm::InsertCopy() {
    if (CRScheme->SelectedObject() == nullptr)
        return;
    CRScheme->DuplicateSelected();
    CRScheme->MoveStep(10, 10);
    // The copy joins its row at once: a copy made from the menu would
    // otherwise wait for the next click in the scheme, and be lost by a
    // save before it.
    TvxSchemeObject* copy = CRScheme->SelectedObject();
    CRScheme->GestureEnd(copy);
    if (copy != nullptr)
        copy->EndChange();
}

bool TSchemeForm::LoadBackground(const QString& path) {
    std::string gif;
    try {
        gif = LoadBackgroundPicture(path);
    } catch (const std::exception& e) {
        ShowError(this, QString::fromUtf8(e.what()));
        return false;
    }
    Scheme().LoadSchemeBackground(gif);
    CRScheme->BackgroundChanged();
    SetModified();
    return true;
}

void TSchemeForm::ClearBackground() {
    Scheme().ClearBackground();
    CRScheme->BackgroundChanged();
    SetModified();
}

void TSchemeForm::FitToContents() {
    // The nested layouts learn of the new sizes through posted requests;
    // they are handled now, so the window takes its new size at once.
    for (int i = 0; i < 3; ++i)
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    layout()->activate();
    adjustSize();
}

void TSchemeForm::SetZoom(int zoom) {
    CRScheme->SetZoom(zoom);
    actZoomIn->setEnabled(CRScheme->Zoom() < 4);
    actZoomOut->setEnabled(CRScheme->Zoom() > 1);
    FitToContents();
}

void TSchemeForm::ToggleEditor() {
    const QPoint schemeAt = CRScheme->mapToGlobal(QPoint(0, 0));
    FEditor->setVisible(FEditorHidden);
    FEditorHidden = !FEditorHidden;
    FitToContents();
    // The scheme and the buttons stay where they are on the desktop.
    move(pos() + (schemeAt - CRScheme->mapToGlobal(QPoint(0, 0))));
    actSchemeEdit->setText(FEditorHidden ? QStringLiteral("Показать редактор")
                                         : QStringLiteral("Скрыть редактор"));
    actSchemeEdit->setIcon(
        SchemeButtonIcon(FEditorHidden ? TSchemeButton::ShowEditor : TSchemeButton::HideEditor));
    actSchemeEdit->setToolTip(actSchemeEdit->text());
}

} // namespace tralcon
