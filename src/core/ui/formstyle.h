#pragma once

class QWidget;

namespace parlowen {

// The house font: "Century Gothic" on every label, frame and tab strip of a screen; other controls keep theirs.
void applyFormStyle(QWidget* screen);

} // namespace parlowen
