/*
 * Builds the labels, buttons, images and backgrounds of the creator's pages with a common look, so
 * that each page only gives names, texts and sizes. Each builder hands its control to a Qt parent,
 * which then owns it, and returns a plain pointer for further set-up. Images are read as SVG text
 * from the library's resources, which are registered on the first read. A page's background passes
 * theme changes on to the images of that page.
 */
#include "Creator.Controls.h"

#include "Frame.Creator.BasicFrame.h"
#include "QLM.Consts.h"

#include <QFile>

// Sets name, colour, font and text but neither size nor position; those are left to the caller.
TQLMLabel *CreatorLabel(QWidget *Parent, const QString &Name, const QString &Text, int FontSize, bool Bold)
{
    auto *label = new TQLMLabel(Parent);
    label->setObjectName(Name);
    label->SetColorType(QLMWhiteOrBlue);
    label->setFont(QLMFont(FontSize, Bold));
    label->SetText(Text);
    return label;
}

// The width is the caller's, the height is the shared default, so buttons placed in a row line up.
// The position is not set here.
TQLMButton *CreatorButton(QWidget *Parent, const QString &Name, const QString &Text, int Width)
{
    auto *button = new TQLMButton(Parent);
    button->setObjectName(Name);
    button->SetText(Text);
    button->resize(Width, DEFAULT_QLM_BUTTON_HEIGHT);
    return button;
}

// The pictures are resources of this static library; without this call the linker drops them.
// (Q_INIT_RESOURCE must be used outside any namespace.)
void InitCreatorResources()
{
    // The initialiser of a local static runs once, so the resources are registered on the first
    // call and later calls cost next to nothing. That is why CreatorResourceText can call this
    // before each read.
    static const bool done = [] {
        Q_INIT_RESOURCE(Creator);
        return true;
    }();
    (void)done;
}

// Gives an empty text when the resource can't be opened, with no error raised, so a mistyped
// resource name shows up only as a missing picture. The bytes are read as UTF-8.
QString CreatorResourceText(const QString &Resource)
{
    InitCreatorResources();
    QFile file(Resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The image is created, named and placed even when its resource is missing; it then gets an empty
// SVG text. Callers therefore never receive a null pointer.
TQLMImage *CreatorImage(QWidget *Parent, const QString &Name, const QString &Resource, const QRect &Geometry)
{
    auto *image = new TQLMImage(Parent);
    image->setObjectName(Name);
    image->setGeometry(Geometry);
    image->SetSVGText(CreatorResourceText(Resource));
    return image;
}

// Names and resizes the page itself as well as adding the background, so a size the caller gave
// the page before this call is lost. The background's own object name is the same on each page;
// Name goes to the page.
TQLMBackground *CreatorPageBackground(QWidget *Page, const QString &Name)
{
    Page->setObjectName(Name);
    Page->resize(800, 480);
    auto *background = new TQLMBackground(Page);
    background->setObjectName(QStringLiteral("Background"));
    background->SetAlign(TAlignLayout::Client);
    // The theme is read from the background when the change fires, not when the handler is set, so
    // the images get the current one. Both captured pointers are plain; the background is a child
    // of Page and is destroyed with it.
    background->SetOnThemeChange(
        [Page, background](QObject *) { RecolorCreatorImages(Page, background->Theme()); });
    return background;
}

// The object name, caption and width of 180 are the same for each page; only the place and the
// handler differ.
TQLMButton *CreatorBackButton(QWidget *Parent, QWidget *Page, const TNotifyEvent &Handler, const QPoint &Pos)
{
    TQLMButton *button = CreatorButton(Parent, QStringLiteral("QLMButtonBack"), rstrStepBack, 180);
    button->move(Pos);
    // Handler is captured by reference and tested at the click, so a handler assigned after this
    // call still takes effect. It must be a variable that outlives the connection, such as a
    // member of the page, never a temporary. Page is the context object, so Qt drops the
    // connection when the page is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, Page, [Page, &Handler] {
        if (Handler)
            Handler(Page);
    });
    return button;
}
