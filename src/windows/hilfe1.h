// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QWidget>

namespace zelo {

// The help window: shows the command table picture at its own pixel size.
// There is at most one; it deletes itself when closed. It takes the focus
// for the table: the arrow keys move a screen reader from cell to cell,
// Escape closes the window. The picture shows no cursor.
class HILFE1 : public QWidget
{
    Q_OBJECT

public:
    ~HILFE1() override;

    // The open window, or nullptr once it has been closed (or was never opened).
    static HILFE1 *instance();

    // The open window, created (and centred on its screen) if there is none.
    // It is not shown yet.
    static HILFE1 *ensureInstance();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    HILFE1();
    void Form_DblClick();

    void moveTo(int row, int column);

    QImage m_picture;
    // The cell the keyboard is on: row 0 is the header row, column 0 the
    // functions. It starts on the first function.
    int m_row = 1;
    int m_column = 0;
};

namespace HelpWindow {

// The "?" button: shows the help window modeless, without an owner, and returns at once.
void CommandHILFE1_Click();

// The "?" menu entry: shows the help window application-modal, without an owner, and
// returns once it has been closed; timers keep running meanwhile. If the window is
// already open, it is only brought to the front and this returns at once.
void MENUE_HILFE_Click();

} // namespace HelpWindow

} // namespace zelo
