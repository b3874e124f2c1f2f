"""Stands where a job-control shell would: leader of a session on the pty, with qolt
in a foreground process group of its own.

Without it qolt's group would be orphaned (its parent, the test, lives in another
session), and the kernel silently drops a SIGTSTP whose action is to stop an
orphaned group. Every change of qolt's state is reported as one line on the
status descriptor: "pid N", "stopped S", "continued", "exit C" or "signal S".

Usage: session_leader.py STATUS_FD PROGRAM [ARG...]; stdin is the pty.
"""
import fcntl
import os
import resource
import signal
import sys
import termios


def main():
    status_fd = int(sys.argv[1])
    program = sys.argv[2:]
    # start_new_session made us a session leader; the pty becomes its terminal.
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    pid = os.fork()
    if pid == 0:
        os.close(status_fd)
        os.setpgid(0, 0)
        # Moving our own background group to the foreground would otherwise stop us.
        signal.signal(signal.SIGTTOU, signal.SIG_IGN)
        os.tcsetpgrp(0, os.getpid())
        signal.signal(signal.SIGTTOU, signal.SIG_DFL)
        # Python ignores SIGPIPE for itself; qolt gets the usual default.
        signal.signal(signal.SIGPIPE, signal.SIG_DFL)
        # SIGQUIT is sent on purpose; its core is not wanted.
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        try:
            os.execv(program[0], program)
        finally:
            os._exit(127)
    try:
        os.setpgid(pid, pid)
    except OSError:
        pass  # the child did it first, or has already exec'd
    report = os.fdopen(status_fd, "w", buffering=1)
    report.write(f"pid {pid}\n")
    while True:
        _, status = os.waitpid(pid, os.WUNTRACED | os.WCONTINUED)
        if os.WIFSTOPPED(status):
            report.write(f"stopped {os.WSTOPSIG(status)}\n")
        elif os.WIFCONTINUED(status):
            report.write("continued\n")
        elif os.WIFSIGNALED(status):
            report.write(f"signal {os.WTERMSIG(status)}\n")
            return
        elif os.WIFEXITED(status):
            report.write(f"exit {os.WEXITSTATUS(status)}\n")
            return


if __name__ == "__main__":
    main()
