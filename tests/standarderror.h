// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringList>

#include <cstdio>
#include <unistd.h>

// Catches what the program writes to standard error while the object lives.
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        // Flushed first, so text buffered before the capture still goes to the old standard error.
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = std::tmpfile();
        // Without a temporary file, standard error stays where it was and lines() returns an empty
        // list.
        if (m_file)
            ::dup2(::fileno(m_file), STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        // Flushed before the old descriptor is put back, so text still buffered lands in the
        // capture.
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        if (m_file)
            std::fclose(m_file);
    }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // The lines written so far.
    QStringList lines() const
    {
        std::fflush(stderr);
        QByteArray text;
        if (m_file) {
            char buffer[4096];
            // pread reads at an offset of its own, so the shared file position where new writes
            // land is left untouched.
            for (ssize_t n, at = 0; (n = ::pread(::fileno(m_file), buffer, sizeof buffer, at)) > 0;
                 at += n)
                text.append(buffer, n);
        }
        return QString::fromLocal8Bit(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    int m_saved = -1;
    std::FILE *m_file = nullptr;
};
