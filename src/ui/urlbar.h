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

    QWidget *Panel8() const { return m_Panel8; }
    QLabel *Label4() const { return m_Label4; }
    QComboBox *ComboBox1() const { return m_ComboBox1; }
    QToolButton *Image4() const { return m_Image4; }
    QWidget *Panel9() const { return m_Panel9; }

    // The URL box's list and text as the URL history holds them.
    void showUrlHistory(const QStringList &entries, const QString &editText);
    void showSubstringsFace(bool on);
    bool substringsFaceOn() const { return m_substringsOn; }

    // The URL box takes the width of `Panel8` less the label and 50 pixels.
    void Panel8Resize();

Q_SIGNALS:
    void urlEdited(const QString &text);
    void Image4Click();

private:
    QWidget *m_Panel8 = nullptr;
    QLabel *m_Label4 = nullptr;
    QComboBox *m_ComboBox1 = nullptr;
    QWidget *m_Panel9 = nullptr;
    QToolButton *m_Image4 = nullptr;
    bool m_substringsOn = false;
};
