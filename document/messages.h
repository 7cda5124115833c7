// The message boxes of the document model, shown through the class library's UI hook.
#pragma once

// "自动增量已经超越了定义的长度范围,要继续码?" titled "警告", question icon, OK.
void ShowSerialOverflowWarning();
