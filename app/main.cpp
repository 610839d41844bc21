/*
 * Wires the network, runs the program, then finishes outgoing mail and alert marks before exiting.
 */
#include "app/commands.h"
#include "app/startup.h"
#include "net/alert.h"
#include "net/alert_email.h"
#include "net/network_wiring.h"

int main(int argc, char** argv) {
    InstallNetworkWiring();
    const int result = OwlMain(argc, argv);
    FinishOutgoingMail();
    FinishAlertMarks();
    return result;
}
