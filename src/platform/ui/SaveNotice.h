// The notice on every screen while the profile store cannot save: the player must know that what
// they earn now may not be there next time, and why. Drawn last in the GUI pass (the app and the
// scenario runner call it from their end-of-GUI hooks), so no scene can cover it.
#pragma once
#include <string>

namespace kx {

class SaveNotice {
public:
    // The notice's text for the current store, or "" while it saves.
    static std::string Text();
    // Draws it as a GUI label over everything else when there is one.
    static void Draw();
};

}  // namespace kx
