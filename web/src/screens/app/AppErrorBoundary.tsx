import { Component, type ErrorInfo, type ReactNode } from 'react';
import { useAppStore } from '../../store';
import { translateKey } from '../../texts';

interface State {
  failed: boolean;
}

/** A render failure shows a short message instead of a blank window. */
export class AppErrorBoundary extends Component<{ children: ReactNode }, State> {
  override state: State = { failed: false };

  static getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('Render error:', error, info.componentStack);
  }

  override render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div role="alert" className="flex h-full w-full items-center justify-center p-6 text-[14px] text-[var(--ink-soft)]">
        {translateKey('auth.error', useAppStore.getState().lang)}
      </div>
    );
  }
}
