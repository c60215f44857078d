#pragma once

#include <QTableView>
#include <set>

namespace quarnel {

// The gateway list's view: a table with link columns. Over a link column's cells the pointer is
// a hand, and a click on such a cell is reported as a link click. The column under the pointer
// is the one the header shows there, so columns the user dragged elsewhere and a list scrolled
// sideways are handled correctly.
class CListCtrlEx final : public QTableView
{
    Q_OBJECT

public:
    explicit CListCtrlEx(QWidget* parent = nullptr);

    void AddLinkColumn(int column) { m_linkColumns.insert(column); }
    const std::set<int>& LinkColumns() const { return m_linkColumns; }
    // True when the pointer at `viewportPos` is over a cell of a link column.
    bool IsOverLink(const QPoint& viewportPos) const;

signals:
    void LinkClicked(const QModelIndex& index);
    // A double-click anywhere in the list (the action works on the selected row), or Enter on
    // a row, the keyboard's counterpart.
    void EditRequested();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdatePointer(const QPoint& viewportPos);

    std::set<int> m_linkColumns;
};

} // namespace quarnel
