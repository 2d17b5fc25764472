#pragma once

namespace tvl {

// Starts reading the system's font configuration on a thread of its own. That reading is most of what setting up
// the font database costs, and it needs no application object: started before the QApplication is made, it runs
// while the application connects to the display. initUiResources() waits for it. Call at most once, before
// initUiResources(); does nothing where the fonts do not come from fontconfig.
void readFontConfigurationAhead();

// Registers the embedded fonts (Inter and the icon font) and the brand images. Call once after the QApplication
// exists; later calls do nothing. Returns whether both fonts could be registered.
bool initUiResources();

}  // namespace tvl
