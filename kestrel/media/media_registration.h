#pragma once
// Registers what the news and media pages offer by name: the content lists' cell nibs, the
// discover tab's root and its pages, the news web page and the video lists kept on the device
// (for the app manager). The kestrel program calls it once at start-up; tests call it too.
void registerMedia();
