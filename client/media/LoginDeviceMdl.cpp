#include "LoginDeviceMdl.h"

CLoginDeviceMdl::CLoginDeviceMdl(CProcessBase* parent) : CProcessBase(parent, false) {}

void CLoginDeviceMdl::QueueLogin(int) {}
void CLoginDeviceMdl::QueueRetryLogin(int) {}
void CLoginDeviceMdl::ReloginDevice(int) {}
void CLoginDeviceMdl::OnDeviceOffline(int) {}
