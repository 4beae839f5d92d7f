#pragma once

#include <QFrame>
#include <QStringList>

class QComboBox;
class QLabel;
class QToolButton;

// The URL bar (`Panel4`): "URL:" and the URL box at the left (`Panel8`),
// the substrings indicator at the right end (`Panel9`).
class UrlBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int kDesignHeight = 25;
    static constexpr int kIndicatorWidth = 58;

    explicit UrlBar(QWidget *parent = nullptr);

    QWidget *urlPanel() const { return m_urlPanel; }
    QLabel *urlLabel() const { return m_urlLabel; }
    QComboBox *urlBox() const { return m_url; }
    QToolButton *substringsIndicator() const { return m_substringsIndicator; }
    QWidget *indicatorPanel() const { return m_indicatorPanel; }

    // The URL box's list (the newest on top) and text as the URL history holds them.
    void showUrlHistory(const QStringList &entries, const QString &editText);
    void showSubstringsFace(bool on);
    bool substringsFaceOn() const { return m_substringsOn; }

    // The URL box takes the width of `Panel8` less the label and 50 pixels.
    void layOutUrlPanel();

Q_SIGNALS:
    void urlEdited(const QString &text);
    void substringsIndicatorClicked();

private:
    QWidget *m_urlPanel = nullptr;
    QLabel *m_urlLabel = nullptr;
    QComboBox *m_url = nullptr;
    QWidget *m_indicatorPanel = nullptr;
    QToolButton *m_substringsIndicator = nullptr;
    bool m_substringsOn = false;
};
