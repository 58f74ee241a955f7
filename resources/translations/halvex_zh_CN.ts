<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QDialogButtonBox</name>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>CAccountSettings</name>
    <message>
        <source>AddUserName</source>
        <translation>添加用户</translation>
    </message>
    <message>
        <source>ModifyUserInfo</source>
        <translation>修改用户信息</translation>
    </message>
    <message>
        <source>ModifyRight</source>
        <translation>修改权限</translation>
    </message>
    <message>
        <source>New UserName:</source>
        <translation>新用户名:</translation>
    </message>
    <message>
        <source>New Password:</source>
        <translation>新密码:</translation>
    </message>
    <message>
        <source>Confirm Passord:</source>
        <translation>确认密码:</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>添加</translation>
    </message>
</context>
<context>
    <name>CLocalSettingsDlg</name>
    <message>
        <source>Record</source>
        <translation>录像</translation>
    </message>
    <message>
        <source>Stream Channel</source>
        <translation>码流通道</translation>
    </message>
    <message>
        <source>AlarmSettings</source>
        <translation>报警设置</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>账户</translation>
    </message>
    <message>
        <source>AboutSystem</source>
        <translation>关于系统</translation>
    </message>
    <message>
        <source>SimpChinese</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Save Success!</source>
        <translation>保存成功!</translation>
    </message>
    <message>
        <source>Reboot System</source>
        <translation>重启系统</translation>
    </message>
    <message>
        <source>Whether to restart the system?</source>
        <translation>是否重启系统?</translation>
    </message>
</context>
<context>
    <name>LocalSettingsDlg</name>
    <message>
        <source>System Settings</source>
        <translation>系统设置</translation>
    </message>
    <message>
        <source>System Environment</source>
        <translation>系统环境</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Start up after computer boot</source>
        <translation>开机自动启动</translation>
    </message>
    <message>
        <source>Shut down the computer after quit application</source>
        <translation>退出程序后关闭计算机</translation>
    </message>
    <message>
        <source>Enable Scheduled reboot</source>
        <translation>启用定时重启</translation>
    </message>
    <message>
        <source>Enable Scheduled timeing</source>
        <translation>启用定时校时</translation>
    </message>
    <message>
        <source>Every Day</source>
        <translation>每天</translation>
    </message>
    <message>
        <source>Rotation Interval:</source>
        <translation>轮巡间隔:</translation>
    </message>
    <message>
        <source>Snapshot Path:</source>
        <translation>抓图路径:</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>浏览</translation>
    </message>
    <message>
        <source>Goto</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>CNoPictureWatch</name>
    <message>
        <source>No Video</source>
        <translation>无视频</translation>
    </message>
</context>
</TS>
