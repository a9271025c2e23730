// SPDX-License-Identifier: MIT
#include "spokennotice.h"

#include "accessiblefactory.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMetaObject>
#include <QTimer>

namespace zelo {

namespace {

// While a box is open its own words come first; a notice waits for it.
constexpr int kBoxWaitMs = 250;

} // namespace

SpokenNotice::SpokenNotice(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SpokenNotice"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown for screen readers only: neither showing nor hiding it repaints
    // anything of the window.
    setAttribute(Qt::WA_DontShowOnScreen);
    setGeometry(0, 0, 1, 1);
    hide();
}

void SpokenNotice::announce(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    if (m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &SpokenNotice::speak, Qt::QueuedConnection);
    m_pending << text.trimmed();
}

void SpokenNotice::speak()
{
    if (m_pending.isEmpty())
        return;
    if (const QWidget *box = QApplication::activeModalWidget(); box && box != window()) {
        QTimer::singleShot(kBoxWaitMs, this, &SpokenNotice::speak);
        return;
    }
    QString text;
    for (const QString &part : std::as_const(m_pending)) {
        if (!text.isEmpty())
            text += text.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ");
        text += part;
    }
    m_pending.clear();
    // Hidden and shown again, so the same text twice is heard twice.
    hide();
    setAccessibleName(text);
    show();
}

namespace {

QAccessibleInterface *spokenNoticeFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String(SpokenNotice::staticMetaObject.className()) &&
        qobject_cast<SpokenNotice *>(object))
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

void installSpokenNoticeAccessibility()
{
    installFactoryOnce(spokenNoticeFactory);
}

} // namespace zelo
