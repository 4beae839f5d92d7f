#pragma once

#include <QFile>
#include <QString>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// Makes a folder read-only while it lives. Root passes every permission
// check, so when the tests run as root the calling thread also gives up the
// right to override them (and takes it back after); the code under test
// then meets the folder as any user would.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder)
        : m_folder(folder)
        , m_oldPermissions(QFile::permissions(folder))
    {
        m_madeReadOnly = QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        if (geteuid() != 0)
            return;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct dropped[2] = {m_saved[0], m_saved[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = syscall(SYS_capset, &m_header, dropped) == 0;
        m_rootOverride = !m_dropped;
    }
    ~ReadOnlyFolder()
    {
        if (m_dropped)
            syscall(SYS_capset, &m_header, m_saved);
        QFile::setPermissions(m_folder, m_oldPermissions);
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False when the folder could not be made read-only for this thread.
    bool active() const { return m_madeReadOnly && !m_rootOverride; }

private:
    QString m_folder;
    QFile::Permissions m_oldPermissions;
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_madeReadOnly = false;
    bool m_dropped = false;
    bool m_rootOverride = false;
};
