#pragma once
// Registers the shell's pages that the other subsystems open by name (settings, the preference
// sheet, the account manager, personal information; page_names.h), once per process.
void registerShellPages();
