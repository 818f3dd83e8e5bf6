#pragma once
// The shell's side of AccountSession (kestrel/core/common/account_session.h): the current
// user of TVQGameUserAccountManager, the login token of TVQGameUserManager and the login
// screen TVQLoginViewController. Called once at start-up, before anything asks for a login;
// calling it again changes nothing.
void installShellAccountSession();
