// SPDX-License-Identifier: MIT
#include "helptableaccessible.h"

#include "accessiblefactory.h"
#include "helptable.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <map>
#include <utility>

namespace zelo {

namespace {

using namespace HelpTable;

// Used both for a cell's name and for the row and column descriptions, so they read alike;
// "Value\nHigh Byte" becomes "Value High Byte".
QString cellText(int row, int column)
{
    // A cell that breaks into two lines reads as one.
    return QString::fromUtf8(kCells[row][column]).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Where a part of the picture lies on the screen. The picture is drawn in
// screen pixels, unscaled, from the window's top-left corner.
QRect onScreen(const QWidget *window, const QRect &picturePixels)
{
    // The table holds the window through a QPointer, which turns null once the help window is
    // destroyed; that case gives an empty rectangle.
    if (!window)
        return {};
    const qreal ratio = window->devicePixelRatioF();
    // Picture pixels are device pixels, and dividing by the ratio gives the logical widget
    // coordinates that mapToGlobal expects. At ratio 2 the grid line at picture x 208 lies at
    // logical x 104.
    const QRectF logical(picturePixels.topLeft() / ratio, picturePixels.size() / ratio);
    // toPoint and toSize round, so a half pixel left by an odd ratio lands on the nearest whole
    // logical pixel.
    return QRect(window->mapToGlobal(logical.topLeft().toPoint()), logical.size().toSize());
}

// QRect's two-point constructor takes the bottom-right corner inclusively, so the rectangle holds
// both of the cell's grid lines and neighbouring cells share a line. Cell (0, 0) runs from x 8 to
// 208 and y 9 to 45, which is 201 by 37 pixels.
QRect cellPixels(int row, int column)
{
    return QRect(QPoint(kColumnLines[column], kRowLines[row]),
                 QPoint(kColumnLines[column + 1], kRowLines[row + 1]));
}

// Declared ahead because a cell keeps a reference to its table and calls its members, so the
// bodies of those cell methods follow the table's definition.
class TableAccessible;

// One cell of the painted table, with no QObject and no children. Its text and its place come from
// kCells and the grid lines by its row and column. Validity, window and focus are asked of the
// table it refers to.
class CellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CellAccessible(const TableAccessible &table, int row, int column)
        : m_table(table), m_row(row), m_column(column)
    {}

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? cellText(m_row, m_column) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override
    {
        // Row 0 is tested first, so cell (0, 0) is a column header and not a row header.
        if (m_row == 0)
            return QAccessible::ColumnHeader;
        return m_column == 0 ? QAccessible::RowHeader : QAccessible::Cell;
    }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the table-cell interface is offered; through it a screen reader learns the row, the
        // column and the headers.
        return type == QAccessible::TableCellInterface
                   ? static_cast<QAccessibleTableCellInterface *>(this)
                   : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override;

private:
    // The table deletes each cell it registered in its own destructor.
    const TableAccessible &m_table;
    int m_row;
    int m_column;
};

// The table; row 0 is its header row. Cells are made when first asked for
// and live as long as the table.
class TableAccessible : public QAccessibleInterface, public QAccessibleTableInterface
{
public:
    explicit TableAccessible(QWidget *window) : m_window(window) {}
    ~TableAccessible() override
    {
        // Each cell was registered with QAccessible when it was made, so it is deleted through its
        // id.
        for (const auto &[index, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
    }

    QWidget *helpWindow() const { return m_window; }

    // The cell the keyboard is on.
    void setCurrent(int row, int column) { m_current = {row, column}; }
    // Asked by each cell for its focused flag. The pair starts at (1, 0), the function cell of the
    // first body row.
    bool isCurrent(int row, int column) const { return m_current == std::pair{row, column}; }
    QAccessibleInterface *focusChild() const override
    {
        return cellAt(m_current.first, m_current.second);
    }

    // The interface can outlive the window in QAccessible's registry; the QPointer turning null is
    // what makes the table, and through it every cell, report invalid.
    bool isValid() const override { return m_window; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_window ? m_window->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Cells are tried in reading order and the first whose screen rectangle holds the point
        // wins, so a point on a shared grid line goes to the cell above or to the left. Asking
        // child(i) makes every cell the loop passes.
        for (int i = 0; i < childCount(); ++i) {
            if (child(i)->rect().contains(x, y))
                return child(i);
        }
        return nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_window);
    }
    QAccessibleInterface *child(int index) const override
    {
        // Children run row by row: index 19 is row 19 / 8 = 2, column 19 % 8 = 3. An index of 176
        // or more gives row 22, which cellAt refuses.
        return index < 0 ? nullptr : cellAt(index / kColumnCount, index % kColumnCount);
    }
    int childCount() const override { return kRowCount * kColumnCount; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // tableCellInterface is not const, hence the cast. Only a cell of this very table counts;
        // row 2, column 3 gives 2 * 8 + 3 = 19, the inverse of child().
        const auto *cell = const_cast<QAccessibleInterface *>(child)->tableCellInterface();
        return cell && cell->table() == this ? cell->rowIndex() * kColumnCount + cell->columnIndex()
                                             : -1;
    }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QStringLiteral("Command table") : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        // From the top-left of the first cell to the bottom-right of the last: picture pixels 8, 9
        // to 748, 883, the outer grid lines included.
        return onScreen(m_window,
                        cellPixels(0, 0).united(cellPixels(kRowCount - 1, kColumnCount - 1)));
    }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableInterface ? static_cast<QAccessibleTableInterface *>(this)
                                                   : nullptr;
    }

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        // Out-of-range coordinates give null without making anything, so the map never holds more
        // than 176 entries.
        if (row < 0 || row >= kRowCount || column < 0 || column >= kColumnCount)
            return nullptr;
        const int index = row * kColumnCount + column;
        // A cell already made is returned through its id, so a row and column always give the same
        // interface object.
        if (const auto found = m_cells.find(index); found != m_cells.end())
            return QAccessible::accessibleInterface(found->second);
        auto *cell = new CellAccessible(*this, row, column);
        // The map is mutable because cells are made from const queries such as child() and
        // focusChild().
        m_cells[index] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface *> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return cellText(0, column); }
    QString rowDescription(int row) const override
    {
        // Row 0 is the header row, so it has no row description.
        return row > 0 && row < kRowCount ? cellText(row, 0) : QString();
    }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return kColumnCount; }
    int rowCount() const override { return kRowCount; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *) override {}

private:
    QPointer<QWidget> m_window;
    mutable std::map<int, QAccessible::Id> m_cells;
    std::pair<int, int> m_current{1, 0};
};

bool CellAccessible::isValid() const
{
    return m_table.isValid();
}

QWindow *CellAccessible::window() const
{
    return m_table.window();
}

QAccessibleInterface *CellAccessible::parent() const
{
    return table();
}

QRect CellAccessible::rect() const
{
    return onScreen(m_table.helpWindow(), cellPixels(m_row, m_column));
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    state.focusable = true;
    const QWidget *window = m_table.helpWindow();
    // A cell is focused only while the help window itself has keyboard focus; otherwise the
    // current cell stays remembered without claiming focus.
    state.focused = m_table.isCurrent(m_row, m_column) && window && window->hasFocus();
    return state;
}

// Row 0 holds the column headers, column 0 the row headers. A header cell is
// its own header: a screen reader that asks the table for the header of a
// row or column gets it from the row's or column's first cell.
QList<QAccessibleInterface *> CellAccessible::columnHeaderCells() const
{
    return {m_table.cellAt(0, m_column)};
}

QList<QAccessibleInterface *> CellAccessible::rowHeaderCells() const
{
    // Header-row cells have no row header, so cell (0, 0) is a column header only.
    if (m_row == 0)
        return {};
    return {m_table.cellAt(m_row, 0)};
}

QAccessibleInterface *CellAccessible::table() const
{
    // The reference is const, but the interface returns a non-const pointer.
    return const_cast<TableAccessible *>(&m_table);
}

// The help window as a window, with the table as its one child.
class HelpWindowAccessible : public QAccessibleWidget
{
public:
    explicit HelpWindowAccessible(QWidget *window) : QAccessibleWidget(window, QAccessible::Window)
    {}
    ~HelpWindowAccessible() override
    {
        // An id of zero means the table was never asked for, so nothing was registered.
        if (m_tableId)
            QAccessible::deleteAccessibleInterface(m_tableId);
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? table() : nullptr; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child == table() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        return table()->rect().contains(x, y) ? table() : nullptr;
    }
    QAccessibleInterface *focusChild() const override
    {
        // The focus child is given only while the window has focus, matching the focused flag that
        // CellAccessible::state reports.
        return widget()->hasFocus() ? table()->focusChild() : nullptr;
    }

    void focusCell(int row, int column)
    {
        // table() always returns the TableAccessible this window registered, so the cast holds.
        auto *cells = static_cast<TableAccessible *>(table());
        // The current cell is stored before the event goes out, so a screen reader that answers it
        // by asking for the focus child or the cell's state finds this cell. An out-of-range pair
        // is still stored, but cellAt gives null and no event is sent.
        cells->setCurrent(row, column);
        if (QAccessibleInterface *cell = cells->cellAt(row, column)) {
            QAccessibleEvent focus(cell, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }

private:
    QAccessibleInterface *table() const
    {
        // The table is made on first use and registered, and child, focusChild and childAt all
        // reach that one table through its id.
        if (!m_tableId)
            m_tableId = QAccessible::registerAccessibleInterface(new TableAccessible(widget()));
        return QAccessible::accessibleInterface(m_tableId);
    }

    mutable QAccessible::Id m_tableId = 0;
};

QAccessibleInterface *helpWindowFactory(const QString &className, QObject *object)
{
    Q_UNUSED(className);
    // The class name plays no part: any widget with this object name gets this interface, whatever
    // its class. Anything else gets nullptr and is left to other factories.
    if (object && object->isWidgetType() &&
        object->objectName() == QLatin1String(kHelpWindowObjectName))
        return new HelpWindowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void focusHelpTableCell(QWidget *helpWindow, int row, int column)
{
    // The cast succeeds only when Qt's interface for this widget came from helpWindowFactory;
    // otherwise nothing is announced.
    if (auto *window =
            dynamic_cast<HelpWindowAccessible *>(QAccessible::queryAccessibleInterface(helpWindow)))
        window->focusCell(row, column);
}

void installHelpWindowAccessibility()
{
    installFactoryOnce(helpWindowFactory);
}

} // namespace zelo
