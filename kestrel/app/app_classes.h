#pragma once
// The app's composition: every subsystem's models, pages and nibs registered with the class
// registry, and the shell's account session installed. A subsystem's page that another one
// opens by class name (through the router) is registered here and nowhere else. Called once
// at start-up, before the application delegate launches; calling it again changes nothing.
void registerKestrelClasses();
