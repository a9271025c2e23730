// SPDX-License-Identifier: MIT
#include "module1.h"
#include "windowsystem.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    zelo::prepareWindowSystem();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelo"));
    zelo::Module1_Main();
    return QApplication::exec();
}
