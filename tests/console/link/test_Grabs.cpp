// Pictures of the port dialog and the device error box, for a person to look at.
#include "DQX210.Errors.h"
#include "MessageBoxes.h"
#include "TestSupport.h"
#include "YLQCommDevices.h"

#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(Grabs, PortDialogAndDeviceErrorBox)
{
    const QString dir = testsupport::outputDir("console-link");
    TYLQCommDevice port;
    // The port is given no settings, so the title checked below shows that it starts as COM1.
    TYLQCommSetupDialog dialog(port, nullptr);
    dialog.show();
    const QPixmap dialogPicture = dialog.grab();
    ASSERT_FALSE(dialogPicture.isNull());
    EXPECT_TRUE(dialogPicture.save(dir + "/port-dialog.png"));
    EXPECT_EQ(dialog.windowTitle(), "Właściwości: COM1");

    console::TMessageRequest request;
    request.Text = DeviceErrorMessage("#c", 12);
    // CreateBox only builds the box. It is shown without being run, so the test goes on to take
    // the picture instead of waiting for a click.
    const auto box = console::TQtMessageBoxes::CreateBox(request);
    box->show();
    const QPixmap boxPicture = box->grab();
    ASSERT_FALSE(boxPicture.isNull());
    EXPECT_TRUE(boxPicture.save(dir + "/device-error-box.png"));
    // Only the text was set in the request, and a lone OK button is what that gives.
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), "OK");
}
