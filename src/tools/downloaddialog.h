#pragma once

#include <QDialog>

class QRadioButton;

// The "Download" choice for an address dropped on the basket: thumbnails
// only, or any picture. One new dialog per drop, several open at once, each
// gone with its own button.
class TForm555 : public QDialog
{
    Q_OBJECT

public:
    explicit TForm555(const QString &address, QWidget *parent = nullptr);

    QString address() const { return m_address; }
    QRadioButton *RadioButton1() const { return m_RadioButton1; }
    QRadioButton *RadioButton2() const { return m_RadioButton2; }

    void Button1Click();
    void Button2Click();

Q_SIGNALS:
    // "&Ok": start a search on address, a thumbnails one when asked.
    void downloadChosen(const QString &address, bool thumbnails);

private:
    QString m_address;
    QRadioButton *m_RadioButton1 = nullptr;
    QRadioButton *m_RadioButton2 = nullptr;
};
