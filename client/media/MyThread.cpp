#include "MyThread.h"

CMyThread::CMyThread(QObject* parent) : QThread(parent) {}

CMyThread::~CMyThread()
{
    m_routine = nullptr;
    if (isRunning()) {
        // Destroying a running thread aborts the program: the owner must have
        // ended the routine's loop. Ask the event loop to end and wait.
        exit(0);
        wait();
    }
}

void CMyThread::SetRoutine(Routine routine, void* argument)
{
    m_routine = routine;
    m_argument = argument;
}

void CMyThread::run()
{
    if (Routine routine = m_routine)
        routine(m_argument);
}
