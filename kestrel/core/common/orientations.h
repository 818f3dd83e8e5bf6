#pragma once
// Whether the app allows every interface orientation (otherwise portrait only). The router
// sets it before it presents the movie player; the player sets and clears it. Main thread.

bool allowAllOrientations();
void setAllowAllOrientations(bool allow);
