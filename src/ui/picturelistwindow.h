#pragma once

#include <QDockWidget>
#include <QString>

// The "List of Pictures" tool window, docked in the main window.
class TlistviewForm : public QDockWidget
{
    Q_OBJECT

public:
    explicit TlistviewForm(QWidget *parent = nullptr);

    // The "Disk Directory" of the selected row; empty with no selection.
    QString selectedDiskDirectory() const { return QString(); }
    // The thumbnail grid covers the list when on.
    void setThumbnailView(bool on) { m_thumbnailView = on; }
    bool thumbnailView() const { return m_thumbnailView; }

private:
    bool m_thumbnailView = true;
};
