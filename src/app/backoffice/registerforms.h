#pragma once
// Every window of the back office, registered with the form host by name: the program's start
// and the test that opens every window call the one list.
void RegisterBackOfficeForms();
