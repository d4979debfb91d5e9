// Everything the wizard shows that is data rather than code: its dialog templates, its
// pictures and its string table entries. The program registers them once at start-up,
// before the first dialog is made. Thread-safety: the registries are guarded.
#pragma once

inline constexpr unsigned IDS_SOCKETS_FAILED = 103;

void RegisterWizardResources();
