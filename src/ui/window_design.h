// The progress window's place and size as designed, in pixels at 96 dots per inch: every window
// implementation opens the window at that place, and the Win32 window sizes its client area so.
// The Qt form's progress_form.ui holds the same geometry for Designer, and uic sizes the form by
// it.
#pragma once

namespace velmora {

inline constexpr int DesignDpi = 96;
inline constexpr int DesignLeft = 628;
inline constexpr int DesignTop = 316;
inline constexpr int DesignClientWidth = 541;
inline constexpr int DesignClientHeight = 187;

}  // namespace velmora
