/*
 * Two step tables: Next walks Welcome to Update and wraps from Update back to Detect, and Back
 * walks the same chain the other way and stops at Welcome.
 */
#include "wizard/frame/wizard_step.h"

WizardStep NextStep(WizardStep step) {
    switch (step) {
        case WizardStep::Welcome:
            return WizardStep::Detect;
        case WizardStep::Detect:
            return WizardStep::SelectFile;
        case WizardStep::SelectFile:
            return WizardStep::Summary;
        case WizardStep::Summary:
            return WizardStep::Update;
        case WizardStep::Update:
            // Next on the Update page begins the next reader at Detect, skipping Welcome.
            return WizardStep::Detect;
        case WizardStep::None:
            break;
    }
    // Also reached for a value outside the enumerators, which comes back unchanged.
    return step;
}

WizardStep BackStep(WizardStep step) {
    switch (step) {
        case WizardStep::Detect:
            return WizardStep::Welcome;
        case WizardStep::SelectFile:
            return WizardStep::Detect;
        case WizardStep::Summary:
            return WizardStep::SelectFile;
        case WizardStep::Update:
            return WizardStep::Summary;
        case WizardStep::Welcome:
        case WizardStep::None:
            break;
    }
    return step;
}
