#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef LUMORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QtPlugin>

// The program's own AVIF reader, as the program imports it.
Q_IMPORT_PLUGIN(AvifImagePlugin)

// Tests run headless with a GUI application object, so picture decoding and
// the event loop behave as in the program; window tests get a widgets
// application.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication application(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
