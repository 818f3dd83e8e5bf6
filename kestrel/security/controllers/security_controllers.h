#pragma once
// Registers the security pages under their class names, for the pages that open them by name
// (the "vesko:scanning" link, the tools tab): "TVQZbarIos7ViewController" (the scanner, with
// the bound accounts to choose from), "TVQSecretViewController", "TVQGameProtectViewController".
// Once per process; the program calls it at start-up.
void registerSecurityControllers();
