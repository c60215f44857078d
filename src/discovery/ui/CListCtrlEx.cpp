/*
 * Extends a table view with link columns. Mouse moves give a hand pointer over their cells, a
 * click on one emits LinkClicked, and Enter or a left double-click emits EditRequested. Link
 * columns are model column numbers, which both indexAt and the clicked index report wherever the
 * header shows the column.
 */
#include "discovery/ui/CListCtrlEx.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quarnel {

CListCtrlEx::CListCtrlEx(QWidget* parent) : QTableView(parent)
{
    setMouseTracking(true);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_linkColumns.count(index.column()) != 0) {
            emit LinkClicked(index);
        }
    });
}

bool CListCtrlEx::IsOverLink(const QPoint& viewportPos) const
{
    if (m_linkColumns.empty()) {
        return false;
    }
    const QModelIndex index = indexAt(viewportPos);
    return index.isValid() && m_linkColumns.count(index.column()) != 0;
}

void CListCtrlEx::UpdatePointer(const QPoint& viewportPos)
{
    // With no link columns the pointer is never touched, so a cursor set elsewhere on the viewport
    // stays.
    if (m_linkColumns.empty()) {
        return;
    }
    if (IsOverLink(viewportPos)) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

void CListCtrlEx::mouseMoveEvent(QMouseEvent* event)
{
    UpdatePointer(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}

void CListCtrlEx::leaveEvent(QEvent* event)
{
    viewport()->unsetCursor();
    QTableView::leaveEvent(event);
}

void CListCtrlEx::keyPressEvent(QKeyEvent* event)
{
    // Plain Enter on a current row becomes an edit request and is not passed on; with modifiers or
    // no current index the base class handles the key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && currentIndex().isValid()) {
        emit EditRequested();
        return;
    }
    QTableView::keyPressEvent(event);
}

void CListCtrlEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit EditRequested();
    }
}

} // namespace quarnel
