#pragma once

// The main window's road to the fiscalization creator. The shell cannot see the creator library, so the
// program (and a test) installs a factory; the main window makes the hook when it is created and calls it
// where its own handlers concern the creator.

#include <functional>
#include <memory>

class TMainForm;
class QWidget;

class TCreatorHook {
public:
    virtual ~TCreatorHook() = default;
    // The main window's creator button: the mode page learns which creators are open before it is shown.
    virtual void OpenFiscalizationCreator() = 0;
    // After a language change: texts the creator pages composed at run time.
    virtual void AfterTranslation() = 0;
    // The creator pop-up shown over the current page (a run's confirmation, progress or result), or none.
    // Tab stays inside it as inside the window's own pop-ups.
    virtual QWidget *ShownPopup() const { return nullptr; }
    // Esc while a creator pop-up is shown: closes that pop-up as its close image does, or does nothing while
    // the image is hidden (a run goes on). True when a pop-up was shown: Esc then goes no further.
    virtual bool EscapePopup() { return false; }
};

using TCreatorHookFactory = std::function<std::unique_ptr<TCreatorHook>(TMainForm &Form)>;

// The factory every main window created afterwards uses; an empty one leaves the creator pages empty.
void SetCreatorHookFactory(TCreatorHookFactory Factory);
const TCreatorHookFactory &CreatorHookFactory();
