// SPDX-License-Identifier: MIT
#include "deferredicon.h"
#include "module1.h"
#include "windowsystem.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Called before the QApplication is constructed; everything after this line needs the
    // application object.
    zelo::prepareWindowSystem();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelo"));
    // The deferred-icon style wraps the current style, and the application takes ownership of it.
    QApplication::setStyle(new zelo::DeferredIconStyle(QApplication::style()));
    zelo::Module1_Main();
    return QApplication::exec();
}
