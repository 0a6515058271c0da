#pragma once

// The images of the panel's two buttons without text (reload the file, connect again),
// drawn here for a program that carries none of its own. The other buttons show their
// texts.
namespace qx::filemanager {

inline constexpr int kReloadBitmap = 11807;
inline constexpr int kReconnectBitmap = 11813;   // not connected
inline constexpr int kConnectedBitmap = 11814;

void RegisterPanelBitmaps();

}  // namespace qx::filemanager
