// What screen readers see of the Qt front end's window, over Qt's own accessibility:
// the top level as a frame, the panel as read-only text whose new lines are announced.
// The edit box, label and button are Qt's own widgets and need only their names.
#pragma once

#include <QWidget>

#include "panel_surface_qt.h"

namespace yaoheng::platform::qt {

// MainWindow's widget reads as a frame titled with its window title.
void ExposeAsFrame(QWidget* window);
// The panel reads as read-only multi-line text holding the surface's readable text; each
// line drawn is inserted into that text and announced to a reader that is not looking
// at the panel.
void ExposeAsReadableText(QWidget* panel, PanelSurface& surface);

}  // namespace yaoheng::platform::qt
