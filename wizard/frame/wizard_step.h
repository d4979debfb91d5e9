// The steps of the wizard and the order in which Next and Back walk them: Welcome, Detect,
// Select File, Summary, Update; Next on the Update page ("Next Reader") starts over at Detect
// for the next reader.
//
// Thread-safety: pure functions.
#pragma once

enum class WizardStep : int {
    None = 0,  // before the frame is initialised
    Welcome = 1,
    Detect = 3,
    SelectFile = 102,
    Summary = 103,
    Update = 104,
};

// The step that Next leads to; a step outside the table (None) stays where it is.
WizardStep NextStep(WizardStep step);
// The step that Back leads to; Welcome and None stay where they are.
WizardStep BackStep(WizardStep step);
