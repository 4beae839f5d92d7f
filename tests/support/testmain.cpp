#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QGuiApplication>

// Tests run headless with a GUI application object, so picture decoding and
// the event loop behave as in the program.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
