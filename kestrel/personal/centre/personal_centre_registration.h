#pragma once
// Registers the personal centre's pages (created by class name from the personal tab, the
// pagers and the chat hub) and its models (once per process).
void registerPersonalCentre();
