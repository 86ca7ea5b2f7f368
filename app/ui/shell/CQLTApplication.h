// The application object's part that the shell needs: quitting through the delegate's question,
// and the program's entry, which hands control to the application loop.
#pragma once

class CQLTAppDelegator;

class CQLTApplication {
public:
    static void setDelegate(CQLTAppDelegator* delegate);
    static CQLTAppDelegator* delegate();

    // Quit as the Quit command and the close box do: the delegate may keep the application
    // running; when it lets it go, it is told so and the loop ends. True when it ends.
    static bool terminate();
};

// Runs the application: single instance, main nib, launch, loop.
int QLApplicationMain(int argc, char** argv);
