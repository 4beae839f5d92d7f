#pragma once

#include <QLineEdit>

class Controller;

// The box over the gallery and the list that narrows the open search's
// pictures to those whose file name or address holds its text (any case);
// emptied, every picture shows again. Each change goes to the controller
// at once.
class PictureFilterBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit PictureFilterBox(Controller &controller, QWidget *parent = nullptr);

    // Ctrl+F: the focus with the text selected, so typing replaces it.
    void takeFocus();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
